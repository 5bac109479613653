-- Weighing tickets and the tables the weighing screen reads when it opens.
-- DICT_CZJL_first holds every ticket the weighing screen writes (first weighing inserts, second
-- weighing updates, the photo import fills the pictures); DICT_CZJL holds the finished tickets
-- moved out of it by the record screens. Both carry the same columns.

create table DICT_CZJL_first (
  流水号 {AUTOID},
  磅单号 varchar(30),
  称重日期 varchar(10),
  称重时间1 varchar(19),
  称重时间2 varchar(19),
  车号 varchar(30),
  业务类别 varchar(100),
  品名 varchar(100),
  规格 varchar(100),
  供货单位 varchar(100),
  提货单位 varchar(100),
  运货单位 varchar(100),
  批号 varchar(100),
  重量单位 varchar(10),
  毛重 {FLOAT},
  皮重 {FLOAT},
  净重 {FLOAT},
  包装物重量 {FLOAT},
  另扣量 {FLOAT},
  结算重量 {FLOAT},
  件数 {FLOAT},
  单价 {MONEY},
  金额 {MONEY},
  单件重量 {FLOAT},
  货物重量 {FLOAT},
  货物数量 {FLOAT},
  水份 {FLOAT},
  含油 {FLOAT},
  杂质 {FLOAT},
  另增 {FLOAT},
  样本重量 {FLOAT},
  样本数量 {FLOAT},
  司磅员1 varchar(50),
  司磅员2 varchar(50),
  秤号1 varchar(10),
  秤号2 varchar(10),
  计划单号 varchar(50),
  任务号 varchar(50),
  备注 varchar(255),
  执行标准 varchar(100),
  货位 varchar(100),
  班次 varchar(50),
  钢号 varchar(100),
  监督人 varchar(50),
  收货员 varchar(50),
  驾驶员 varchar(50),
  发货员 varchar(50),
  原皮重 {FLOAT},
  发货人 varchar(50),
  备用字段1 varchar(255),
  备用字段2 varchar(255),
  备用字段3 varchar(255),
  备用字段4 varchar(255),
  备用字段5 varchar(255),
  备用字段6 varchar(255),
  备用字段7 varchar(255),
  备用字段8 varchar(255),
  备用字段9 varchar(255),
  备用字段10 varchar(255),
  计划数量 {FLOAT},
  已完成 {FLOAT},
  将完成 {FLOAT},
  剩余 {FLOAT},
  是否完成 varchar(2),
  图片1 {BLOB},
  图片2 {BLOB},
  图片3 {BLOB},
  图片4 {BLOB},
  图片5 {BLOB},
  图片6 {BLOB},
  图片7 {BLOB},
  图片8 {BLOB}
);
create index ix_czjl_first_plate on DICT_CZJL_first(车号);
-- the open ticket of a vehicle is looked up by its trimmed plate before every weighing (plates
-- written by older stations may carry blanks); the newest one first
create index ix_czjl_first_plate_trim on DICT_CZJL_first((trim(车号)), 流水号);
create index ix_czjl_first_date on DICT_CZJL_first(称重日期);
create index ix_czjl_first_ticket on DICT_CZJL_first(磅单号);
-- the query-condition dialog selects by the time of a weighing; lists bounded by a time range
-- are read page by page in (time, key) order
create index ix_czjl_first_time1_key on DICT_CZJL_first(称重时间1, 流水号);
create index ix_czjl_first_time2_key on DICT_CZJL_first(称重时间2, 流水号);

create table DICT_CZJL (
  流水号 {AUTOID},
  磅单号 varchar(30),
  称重日期 varchar(10),
  称重时间1 varchar(19),
  称重时间2 varchar(19),
  车号 varchar(30),
  业务类别 varchar(100),
  品名 varchar(100),
  规格 varchar(100),
  供货单位 varchar(100),
  提货单位 varchar(100),
  运货单位 varchar(100),
  批号 varchar(100),
  重量单位 varchar(10),
  毛重 {FLOAT},
  皮重 {FLOAT},
  净重 {FLOAT},
  包装物重量 {FLOAT},
  另扣量 {FLOAT},
  结算重量 {FLOAT},
  件数 {FLOAT},
  单价 {MONEY},
  金额 {MONEY},
  单件重量 {FLOAT},
  货物重量 {FLOAT},
  货物数量 {FLOAT},
  水份 {FLOAT},
  含油 {FLOAT},
  杂质 {FLOAT},
  另增 {FLOAT},
  样本重量 {FLOAT},
  样本数量 {FLOAT},
  司磅员1 varchar(50),
  司磅员2 varchar(50),
  秤号1 varchar(10),
  秤号2 varchar(10),
  计划单号 varchar(50),
  任务号 varchar(50),
  备注 varchar(255),
  执行标准 varchar(100),
  货位 varchar(100),
  班次 varchar(50),
  钢号 varchar(100),
  监督人 varchar(50),
  收货员 varchar(50),
  驾驶员 varchar(50),
  发货员 varchar(50),
  原皮重 {FLOAT},
  发货人 varchar(50),
  备用字段1 varchar(255),
  备用字段2 varchar(255),
  备用字段3 varchar(255),
  备用字段4 varchar(255),
  备用字段5 varchar(255),
  备用字段6 varchar(255),
  备用字段7 varchar(255),
  备用字段8 varchar(255),
  备用字段9 varchar(255),
  备用字段10 varchar(255),
  计划数量 {FLOAT},
  已完成 {FLOAT},
  将完成 {FLOAT},
  剩余 {FLOAT},
  是否完成 varchar(2),
  图片1 {BLOB},
  图片2 {BLOB},
  图片3 {BLOB},
  图片4 {BLOB},
  图片5 {BLOB},
  图片6 {BLOB},
  图片7 {BLOB},
  图片8 {BLOB}
);
create index ix_czjl_plate on DICT_CZJL(车号);
create index ix_czjl_date on DICT_CZJL(称重日期);
create index ix_czjl_ticket on DICT_CZJL(磅单号);
-- the query-condition dialog selects by the time of a weighing; lists bounded by a time range
-- are read page by page in (time, key) order
create index ix_czjl_time1_key on DICT_CZJL(称重时间1, 流水号);
create index ix_czjl_time2_key on DICT_CZJL(称重时间2, 流水号);

-- Voice prompts of the weighing screen: rows 1 to 5 ("#" gross, "@" net, "*" tare).
create table dict_yysz (
  流水号 {AUTOID},
  语音使用顺序号 varchar(10),
  使用点 varchar(100),
  语音文本 varchar(255)
);

-- Plate prefixes of the plate list and the shifts of the shift list.
create table Dict_SSJC (
  省市名称 varchar(50),
  省市简称 varchar(10)
);

create table Dict_BanCi (
  cID varchar(10),
  cBanCi varchar(50)
);

-- ---------------------------------------------------------------- seed rows

-- Shown columns and captions of the ticket lists (a caption is used as a column alias: no blanks).
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '流水号', '流水号', '001', '√', '', '未完成称重数据', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '磅单号', '磅单号', '002', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '称重日期', '称重日期', '003', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '称重时间1', '称重时间1', '004', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '称重时间2', '称重时间2', '005', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '车号', '车号', '006', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '业务类别', '业务类别', '007', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '品名', '品名', '008', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '规格', '规格', '009', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '供货单位', '供货单位', '010', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '提货单位', '提货单位', '011', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '运货单位', '运货单位', '012', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '批号', '批号', '013', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '重量单位', '重量单位', '014', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '毛重', '毛重', '015', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '皮重', '皮重', '016', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '净重', '净重', '017', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '包装物重量', '包装物重量', '018', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '另扣量', '另扣量', '019', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '结算重量', '结算重量', '020', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '件数', '件数', '021', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '单价', '单价', '022', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '金额', '金额', '023', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '单件重量', '单件重量', '024', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '货物重量', '货物重量', '025', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '货物数量', '货物数量', '026', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '水份', '水份', '027', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '含油', '含油', '028', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '杂质', '杂质', '029', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '另增', '另增', '030', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '样本重量', '样本重量', '031', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '样本数量', '样本数量', '032', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '司磅员1', '司磅员1', '033', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '司磅员2', '司磅员2', '034', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '秤号1', '秤号1', '035', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '秤号2', '秤号2', '036', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '计划单号', '计划单号', '037', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '任务号', '任务号', '038', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备注', '备注', '039', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '执行标准', '执行标准', '040', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '货位', '货位', '041', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '班次', '班次', '042', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '钢号', '钢号', '043', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '监督人', '监督人', '044', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '收货员', '收货员', '045', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '驾驶员', '驾驶员', '046', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '发货员', '发货员', '047', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '原皮重', '原皮重', '048', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '发货人', '发货人', '049', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段1', '备用字段1', '050', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段2', '备用字段2', '051', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段3', '备用字段3', '052', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段4', '备用字段4', '053', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段5', '备用字段5', '054', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段6', '备用字段6', '055', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段7', '备用字段7', '056', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段8', '备用字段8', '057', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段9', '备用字段9', '058', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '备用字段10', '备用字段10', '059', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '计划数量', '计划数量', '060', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '已完成', '已完成', '061', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '将完成', '将完成', '062', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '剩余', '剩余', '063', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '是否完成', '是否完成', '064', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片1', '图片1', '065', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片2', '图片2', '066', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片3', '图片3', '067', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片4', '图片4', '068', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片5', '图片5', '069', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片6', '图片6', '070', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片7', '图片7', '071', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL_first', '图片8', '图片8', '072', '×', '', '', '');
-- lb 'n' marks the numeric columns of the finished tickets: the combined query compares them as
-- numbers and refuses a "contains" condition on them.
-- tzm is the weighing screen's Enter order: after a field of the ticket has been filled, Enter
-- moves the focus to the field of the column named in tzm. The default order follows the ticket
-- panel, row by row, skipping the fields that are computed (净重, 结算重量) and those the jump
-- cannot reach; an upgrade gives it to the rows of an older station that have none.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '流水号', '流水号', '001', '√', '', '称重数据', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '磅单号', '磅单号', '002', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '称重日期', '称重日期', '003', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '称重时间1', '称重时间1', '004', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '称重时间2', '称重时间2', '005', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '车号', '车号', '006', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '业务类别', '业务类别', '007', '√', '品名', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '品名', '品名', '008', '√', '规格', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '规格', '规格', '009', '√', '供货单位', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '供货单位', '供货单位', '010', '√', '批号', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '提货单位', '提货单位', '011', '√', '钢号', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '运货单位', '运货单位', '012', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '批号', '批号', '013', '×', '提货单位', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '重量单位', '重量单位', '014', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '毛重', '毛重', '015', '√', '皮重', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '皮重', '皮重', '016', '√', '包装物重量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '净重', '净重', '017', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '包装物重量', '包装物重量', '018', '√', '另扣量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '另扣量', '另扣量', '019', '√', '件数', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '结算重量', '结算重量', '020', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '件数', '件数', '021', '√', '单价', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '单价', '单价', '022', '√', '样本重量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '金额', '金额', '023', '√', '样本重量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '单件重量', '单件重量', '024', '×', '货物重量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '货物重量', '货物重量', '025', '×', '货物数量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '货物数量', '货物数量', '026', '×', '品名', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '水份', '水份', '027', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '含油', '含油', '028', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '杂质', '杂质', '029', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '另增', '另增', '030', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '样本重量', '样本重量', '031', '×', '样本数量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '样本数量', '样本数量', '032', '×', '单件重量', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '司磅员1', '司磅员1', '033', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '司磅员2', '司磅员2', '034', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '秤号1', '秤号1', '035', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '秤号2', '秤号2', '036', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '计划单号', '计划单号', '037', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '任务号', '任务号', '038', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备注', '备注', '039', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '执行标准', '执行标准', '040', '×', '备注', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '货位', '货位', '041', '×', '执行标准', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '班次', '班次', '042', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '钢号', '钢号', '043', '×', '货位', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '监督人', '监督人', '044', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '收货员', '收货员', '045', '×', '备注', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '驾驶员', '驾驶员', '046', '×', '备注', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '发货员', '发货员', '047', '×', '备注', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '原皮重', '原皮重', '048', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '发货人', '发货人', '049', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段1', '备用字段1', '050', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段2', '备用字段2', '051', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段3', '备用字段3', '052', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段4', '备用字段4', '053', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段5', '备用字段5', '054', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段6', '备用字段6', '055', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段7', '备用字段7', '056', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段8', '备用字段8', '057', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段9', '备用字段9', '058', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '备用字段10', '备用字段10', '059', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '计划数量', '计划数量', '060', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '已完成', '已完成', '061', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '将完成', '将完成', '062', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '剩余', '剩余', '063', '×', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '是否完成', '是否完成', '064', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片1', '图片1', '065', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片2', '图片2', '066', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片3', '图片3', '067', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片4', '图片4', '068', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片5', '图片5', '069', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片6', '图片6', '070', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片7', '图片7', '071', '×', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_CZJL', '图片8', '图片8', '072', '×', '', '', '');

insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values ('1', '1号读卡器刷卡', '刷卡成功，请上磅');
insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values ('2', '备用', '请稍候');
insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values ('3', '第一次称重保存', '毛重#，净重@，皮重*，称重完毕，请下磅');
insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values ('4', '第二次称重保存', '毛重#，净重@，皮重*，称重完毕，请下磅');
insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values ('5', '2号读卡器刷卡', '此卡未登记，请到磅房登记');
-- the list of the voice-prompt screen
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_yysz', '流水号', '流水号', '01', '√', '', '语音提示', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_yysz', '语音使用顺序号', '语音使用顺序号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_yysz', '使用点', '使用点', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_yysz', '语音文本', '语音文本', '04', '√', '', '', '');

insert into Dict_SSJC(省市名称, 省市简称) values ('北京', '京');
insert into Dict_SSJC(省市名称, 省市简称) values ('天津', '津');
insert into Dict_SSJC(省市名称, 省市简称) values ('河北', '冀');
insert into Dict_SSJC(省市名称, 省市简称) values ('山西', '晋');
insert into Dict_SSJC(省市名称, 省市简称) values ('内蒙古', '蒙');
insert into Dict_SSJC(省市名称, 省市简称) values ('辽宁', '辽');
insert into Dict_SSJC(省市名称, 省市简称) values ('吉林', '吉');
insert into Dict_SSJC(省市名称, 省市简称) values ('黑龙江', '黑');
insert into Dict_SSJC(省市名称, 省市简称) values ('上海', '沪');
insert into Dict_SSJC(省市名称, 省市简称) values ('江苏', '苏');
insert into Dict_SSJC(省市名称, 省市简称) values ('浙江', '浙');
insert into Dict_SSJC(省市名称, 省市简称) values ('安徽', '皖');
insert into Dict_SSJC(省市名称, 省市简称) values ('福建', '闽');
insert into Dict_SSJC(省市名称, 省市简称) values ('江西', '赣');
insert into Dict_SSJC(省市名称, 省市简称) values ('山东', '鲁');
insert into Dict_SSJC(省市名称, 省市简称) values ('河南', '豫');
insert into Dict_SSJC(省市名称, 省市简称) values ('湖北', '鄂');
insert into Dict_SSJC(省市名称, 省市简称) values ('湖南', '湘');
insert into Dict_SSJC(省市名称, 省市简称) values ('广东', '粤');
insert into Dict_SSJC(省市名称, 省市简称) values ('广西', '桂');
insert into Dict_SSJC(省市名称, 省市简称) values ('海南', '琼');
insert into Dict_SSJC(省市名称, 省市简称) values ('重庆', '渝');
insert into Dict_SSJC(省市名称, 省市简称) values ('四川', '川');
insert into Dict_SSJC(省市名称, 省市简称) values ('贵州', '贵');
insert into Dict_SSJC(省市名称, 省市简称) values ('云南', '云');
insert into Dict_SSJC(省市名称, 省市简称) values ('西藏', '藏');
insert into Dict_SSJC(省市名称, 省市简称) values ('陕西', '陕');
insert into Dict_SSJC(省市名称, 省市简称) values ('甘肃', '甘');
insert into Dict_SSJC(省市名称, 省市简称) values ('青海', '青');
insert into Dict_SSJC(省市名称, 省市简称) values ('宁夏', '宁');
insert into Dict_SSJC(省市名称, 省市简称) values ('新疆', '新');

insert into Dict_BanCi(cID, cBanCi) values ('01', '白班');
insert into Dict_BanCi(cID, cBanCi) values ('02', '中班');
insert into Dict_BanCi(cID, cBanCi) values ('03', '夜班');
