-- The weighing screen's Enter order: after a field of the ticket has been filled, Enter moves
-- the focus to the field of the column named in tzm of that column's row of the field
-- dictionary. The default order follows the ticket panel, row by row, skipping the fields that
-- are computed (净重, 结算重量) and those the jump cannot reach.
-- A fill statement sets a value only where the station has none (tzm empty), so an upgrade
-- brings the order to an older station without touching an order the station has set.
update dict_sz set tzm='皮重' where bm='DICT_CZJL' and jdywmc='毛重' and coalesce(tzm,'')='';
update dict_sz set tzm='包装物重量' where bm='DICT_CZJL' and jdywmc='皮重' and coalesce(tzm,'')='';
update dict_sz set tzm='另扣量' where bm='DICT_CZJL' and jdywmc='包装物重量' and coalesce(tzm,'')='';
update dict_sz set tzm='件数' where bm='DICT_CZJL' and jdywmc='另扣量' and coalesce(tzm,'')='';
update dict_sz set tzm='单价' where bm='DICT_CZJL' and jdywmc='件数' and coalesce(tzm,'')='';
update dict_sz set tzm='样本重量' where bm='DICT_CZJL' and jdywmc='单价' and coalesce(tzm,'')='';
update dict_sz set tzm='样本重量' where bm='DICT_CZJL' and jdywmc='金额' and coalesce(tzm,'')='';
update dict_sz set tzm='样本数量' where bm='DICT_CZJL' and jdywmc='样本重量' and coalesce(tzm,'')='';
update dict_sz set tzm='单件重量' where bm='DICT_CZJL' and jdywmc='样本数量' and coalesce(tzm,'')='';
update dict_sz set tzm='货物重量' where bm='DICT_CZJL' and jdywmc='单件重量' and coalesce(tzm,'')='';
update dict_sz set tzm='货物数量' where bm='DICT_CZJL' and jdywmc='货物重量' and coalesce(tzm,'')='';
update dict_sz set tzm='品名' where bm='DICT_CZJL' and jdywmc='货物数量' and coalesce(tzm,'')='';
update dict_sz set tzm='品名' where bm='DICT_CZJL' and jdywmc='业务类别' and coalesce(tzm,'')='';
update dict_sz set tzm='规格' where bm='DICT_CZJL' and jdywmc='品名' and coalesce(tzm,'')='';
update dict_sz set tzm='供货单位' where bm='DICT_CZJL' and jdywmc='规格' and coalesce(tzm,'')='';
update dict_sz set tzm='批号' where bm='DICT_CZJL' and jdywmc='供货单位' and coalesce(tzm,'')='';
update dict_sz set tzm='提货单位' where bm='DICT_CZJL' and jdywmc='批号' and coalesce(tzm,'')='';
update dict_sz set tzm='钢号' where bm='DICT_CZJL' and jdywmc='提货单位' and coalesce(tzm,'')='';
update dict_sz set tzm='货位' where bm='DICT_CZJL' and jdywmc='钢号' and coalesce(tzm,'')='';
update dict_sz set tzm='执行标准' where bm='DICT_CZJL' and jdywmc='货位' and coalesce(tzm,'')='';
update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='执行标准' and coalesce(tzm,'')='';
update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='收货员' and coalesce(tzm,'')='';
update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='发货员' and coalesce(tzm,'')='';
update dict_sz set tzm='备注' where bm='DICT_CZJL' and jdywmc='驾驶员' and coalesce(tzm,'')='';

-- The columns of the stored-tare picker ("---" beside 皮重): the plate, the tare, when it was
-- stored.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '编号', '车号', '01', '√', '', '皮重信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '皮重', '皮重', '02', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '记录时间', '记录时间', '03', '√', '', '', '');
