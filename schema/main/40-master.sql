-- Master tables: the named things a ticket refers to (suppliers, firms, drivers, goods…).
-- A ticket or a plan stores the chosen name as a copy of the text, never a key.
-- Every column is a text but the numbers named below; widths hold every input limit.

-- 供货单位
create table Dict_DWName (
  编码 varchar(20),
  供货单位 varchar(100),
  助记符 varchar(50),
  地址 varchar(200),
  联系人 varchar(50),
  电话 varchar(50),
  Email varchar(100),
  开户行 varchar(100),
  帐号 varchar(50),
  税号 varchar(50),
  备注 varchar(255)
);
create index ix_dict_dwname_key on Dict_DWName(编码);

-- 运货单位
create table Dict_WHName (
  编码 varchar(20),
  运货单位 varchar(100),
  助记符 varchar(50),
  地址 varchar(200),
  联系人 varchar(50),
  电话 varchar(50),
  Email varchar(100),
  开户行 varchar(100),
  帐号 varchar(50),
  税号 varchar(50),
  备注 varchar(255)
);
create index ix_dict_whname_key on Dict_WHName(编码);

-- 代理单位
create table Dict_DLSName (
  单位编码 varchar(20),
  单位名称 varchar(100),
  助记符 varchar(50),
  地址 varchar(200),
  联系人 varchar(50),
  电话 varchar(50),
  Email varchar(100),
  开户行 varchar(100),
  帐号 varchar(50),
  税号 varchar(50),
  备注 varchar(255)
);
create index ix_dict_dlsname_key on Dict_DLSName(单位编码);

-- 收货单位
create table Dict_THName (
  单位编码 varchar(20),
  提货单位 varchar(100),
  助记符 varchar(50),
  地址 varchar(200),
  联系人 varchar(50),
  电话 varchar(50),
  Email varchar(100),
  开户行 varchar(100),
  帐号 varchar(50),
  税号 varchar(50),
  备注 varchar(255)
);
create index ix_dict_thname_key on Dict_THName(单位编码);

-- 船名信息
create table Dict_CMName (
  编码 varchar(20),
  原皮重 varchar(100),
  助记符 varchar(50),
  地址 varchar(200),
  联系人 varchar(50),
  电话 varchar(50),
  Email varchar(100),
  开户行 varchar(100),
  帐号 varchar(50),
  税号 varchar(50),
  备注 varchar(255)
);
create index ix_dict_cmname_key on Dict_CMName(编码);

-- 驾驶员信息
create table Dict_Car (
  车号 varchar(20),
  执行标准 varchar(100),
  助记符 varchar(50),
  身份证 varchar(30),
  电话 varchar(50),
  备注 varchar(255)
);
create index ix_dict_car_key on Dict_Car(车号);

-- 发货人信息
create table Dict_FHRY (
  车号 varchar(20),
  发货人 varchar(100),
  助记符 varchar(50),
  电话 varchar(50),
  备注 varchar(255)
);
create index ix_dict_fhry_key on Dict_FHRY(车号);

-- 收货人信息
create table Dict_shry (
  编码 varchar(20),
  执行标准 varchar(100),
  助记符 varchar(50),
  电话 varchar(50),
  备注 varchar(255)
);
create index ix_dict_shry_key on Dict_shry(编码);

-- 业务类别
create table DICT_YWLX (
  编码 varchar(20),
  业务类别 varchar(100),
  助记符 varchar(50)
);
create index ix_dict_ywlx_key on DICT_YWLX(编码);

-- 货物名称
create table Dict_HWName (
  编码 varchar(20),
  品名 varchar(100),
  助记符 varchar(50),
  备注 varchar(255),
  单件重量 {FLOAT} default 0
);
create index ix_dict_hwname_key on Dict_HWName(编码);

-- 货位
create table Dict_CWName (
  编码 varchar(20),
  货位 varchar(100),
  助记符 varchar(50),
  备注 varchar(255),
  金额 {MONEY} default 0
);
create index ix_dict_cwname_key on Dict_CWName(编码);

-- 规格 (grades) of goods, tied to the goods by the name text 品名.
create table dict_gg (
  序号 {AUTOID},
  规格 varchar(100),
  品名 varchar(100)
);
create index ix_dict_gg_name on dict_gg(品名);

-- Record marks come with the database; no screen writes them (shifts and plate prefixes: see the
-- weighing tables).
create table Dict_Flag (
  cID varchar(10),
  cflag varchar(50),
  Memo varchar(255)
);

insert into Dict_Flag(cID, cflag, Memo) values ('0', '正常', '');
insert into Dict_Flag(cID, cflag, Memo) values ('1', '作废', '');
insert into DICT_YWLX(编码, 业务类别, 助记符) values ('01', '采购', 'cg');
insert into DICT_YWLX(编码, 业务类别, 助记符) values ('02', '销售', 'xs');

-- Captions of the master tables: every column shown; the key column keeps its own name.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '编码', '编码', '01', '√', '', '供货单位', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '供货单位', '供货单位', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '地址', '地址', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '联系人', '联系人', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '电话', '电话', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', 'Email', 'Email', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '开户行', '开户行', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '帐号', '帐号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '税号', '税号', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DWName', '备注', '备注', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '编码', '编码', '01', '√', '', '货运单位', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '运货单位', '运货单位', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '地址', '地址', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '联系人', '联系人', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '电话', '电话', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', 'Email', 'Email', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '开户行', '开户行', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '帐号', '帐号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '税号', '税号', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_WHName', '备注', '备注', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '单位编码', '单位编码', '01', '√', '', '代理单位', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '单位名称', '单位名称', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '地址', '地址', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '联系人', '联系人', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '电话', '电话', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', 'Email', 'Email', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '开户行', '开户行', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '帐号', '帐号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '税号', '税号', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_DLSName', '备注', '备注', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '单位编码', '单位编码', '01', '√', '', '收货单位', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '提货单位', '提货单位', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '地址', '地址', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '联系人', '联系人', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '电话', '电话', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', 'Email', 'Email', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '开户行', '开户行', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '帐号', '帐号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '税号', '税号', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_THName', '备注', '备注', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '编码', '编码', '01', '√', '', '船名信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '原皮重', '原皮重', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '地址', '地址', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '联系人', '联系人', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '电话', '电话', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', 'Email', 'Email', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '开户行', '开户行', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '帐号', '帐号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '税号', '税号', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CMName', '备注', '备注', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '车号', '车号', '01', '√', '', '驾驶员信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '执行标准', '执行标准', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '身份证', '身份证', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '电话', '电话', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Car', '备注', '备注', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_FHRY', '车号', '车号', '01', '√', '', '发货人信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_FHRY', '发货人', '发货人', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_FHRY', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_FHRY', '电话', '电话', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_FHRY', '备注', '备注', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_shry', '编码', '编码', '01', '√', '', '收货人信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_shry', '执行标准', '执行标准', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_shry', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_shry', '电话', '电话', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_shry', '备注', '备注', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_YWLX', '编码', '编码', '01', '√', '', '业务类别', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_YWLX', '业务类别', '业务类别', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('DICT_YWLX', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_HWName', '编码', '编码', '01', '√', '', '货物名称', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_HWName', '品名', '品名', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_HWName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_HWName', '备注', '备注', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_HWName', '单件重量', '单件重量', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CWName', '编码', '卡号', '01', '√', '', '货位信息', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CWName', '货位', '姓名', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CWName', '助记符', '助记符', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CWName', '备注', '备注', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_CWName', '金额', '金额', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_SSJC', '省市名称', '省市名称', '01', '√', '', '省市简称', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_SSJC', '省市简称', '省市简称', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_gg', '序号', '序号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_gg', '规格', '规格', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_gg', '品名', '品名', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_BanCi', 'cID', 'cID', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_BanCi', 'cBanCi', 'cBanCi', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Flag', 'cID', 'cID', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Flag', 'cflag', 'cflag', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('Dict_Flag', 'Memo', 'Memo', '03', '√', '', '', '');
