-- The columns of the stored-tare picker ("---" beside 皮重): the plate, the tare, when it was
-- stored.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '编号', '车号', '01', '√', '', '皮重信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '皮重', '皮重', '02', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_pz', '记录时间', '记录时间', '03', '√', '', '', '');
