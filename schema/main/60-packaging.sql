-- Packaging line: reference and working tables of the packing check, the box scans, the
-- combined query's working tables and the archive twins. Dates are texts "yyyy-mm-dd".
-- Widths are the longest value the screens and the line's files may hold; an importer refuses a
-- longer field rather than cutting it.

-- Delivery-note lines, one per product of a note. 标志 '1' marks a line the clear command removes;
-- 合格标志 '1' marks a passed line (written by the check station).
create table t_pd_packing_check_t (
  发货单号 varchar(30) not null,
  产品编号 varchar(20) not null,
  产品数量 integer,
  库位 varchar(16),
  合计重量 {FLOAT},
  箱子型号 varchar(16),
  单件重量 {FLOAT},
  订单号 varchar(30),
  箱号 varchar(30),
  整箱重量 {FLOAT},
  帐号 varchar(20),
  导入时间 varchar(10),
  特殊产品重量上限 varchar(30),
  特殊产品重量下限 varchar(30),
  标志 varchar(2),
  合格标志 varchar(2)
);
create unique index ux_pd_packing_check_line on t_pd_packing_check_t(发货单号, 产品编号);

-- Products.
create table t_base_pd_t (
  产品编号 varchar(20) not null,
  产品名称 varchar(80),
  条形码 varchar(50),
  属性 varchar(20)
);
create unique index ux_base_pd_code on t_base_pd_t(产品编号);

-- Special-product tolerances: 误差类型 "W" an absolute weight, "P" a percentage.
create table t_dict_tscpwc_t (
  特殊产品编号 varchar(20) not null,
  准许误差 {FLOAT},
  误差类型 varchar(2)
);
create unique index ux_dict_tscpwc_code on t_dict_tscpwc_t(特殊产品编号);

-- Special products and their validity.
create table t_product_list_t (
  序号 {AUTOID},
  产品编号 varchar(20),
  开始时间 varchar(10),
  结束时间 varchar(10)
);

-- Locations and their pickers.
create table t_agein_emp_t (
  序号 {AUTOID},
  库位 varchar(16),
  摆货人编号 varchar(10),
  摆货人姓名 varchar(20),
  起始时间 varchar(10),
  结束时间 varchar(10)
);
create index ix_agein_emp_location on t_agein_emp_t(库位);

-- Blacklisted accounts.
create table t_black_list_product_t (
  序号 {AUTOID},
  帐号 varchar(20),
  起始时间 varchar(10),
  结束时间 varchar(10)
);

-- Special products of the blacklist.
create table t_agein_list_product_t (
  序号 {AUTOID},
  帐号 varchar(20),
  产品编号 varchar(20),
  起始时间 varchar(10),
  结束时间 varchar(10)
);

-- Standard (shipping) boxes: empty weight and the addition for a full box.
create table t_standard_set_t (
  空箱型号 varchar(16) not null,
  重量 {FLOAT},
  整箱重量增加 {FLOAT}
);
create unique index ux_standard_set_type on t_standard_set_t(空箱型号);

-- Fixed additions by box number: 是非 "是" adds 附加重量 to the named box, the first "非" row
-- adds its weight to every box no "非" row names.
create table t_other_product_set_t (
  是非 varchar(2),
  箱号 varchar(30),
  附加重量 {FLOAT}
);

-- Returnable boxes.
create table t_boxreturn_t (
  周转箱编号 varchar(30) not null,
  重量 {FLOAT}
);
create unique index ux_boxreturn_number on t_boxreturn_t(周转箱编号);

-- Returnable box to standard box scans. 标志 '0' while the pairing is open; a returnable box
-- has at most one open pairing, whichever station scans it.
create table t_boxsweep_t (
  序号 {AUTOID},
  周转箱箱号 varchar(60),
  标准箱箱号 varchar(60),
  扫描人员 varchar(4),
  扫描时间 varchar(10),
  标志 varchar(2) default '0'
);
create unique index ux_boxsweep_open on t_boxsweep_t(周转箱箱号) where 标志='0';

-- Re-check scans.
create table t_boxcheck_t (
  序号 {AUTOID},
  箱号 varchar(60),
  产品编码 varchar(60),
  数量 integer,
  扫描人员 varchar(4),
  时间 varchar(10)
);

-- Pickers of delivery notes.
create table t_jhry_chd_t (
  序号 {AUTOID},
  发货单号 varchar(30),
  捡货人员 varchar(20)
);

-- Reasons for a passed and for a failed check.
create table t_hgyy_t (
  编码 varchar(10) not null,
  合格原因 varchar(100)
);
create unique index ux_hgyy_code on t_hgyy_t(编码);

create table t_bhgyy_t (
  编码 varchar(10) not null,
  不合格原因 varchar(100)
);
create unique index ux_bhgyy_code on t_bhgyy_t(编码);

-- Employees (kept by the line's own staff list).
create table t_yzxm_t (
  员工编号 varchar(10),
  姓名 varchar(20)
);
create index ix_yzxm_number on t_yzxm_t(员工编号);

-- Packed boxes of the line (written by the check station; moved by the archive command).
create table t_box_fbzx_t (
  序号 {AUTOID},
  箱号 varchar(60),
  发货单号 varchar(30),
  产品编号 varchar(20),
  数量 integer,
  扫描人员 varchar(4),
  扫描时间 varchar(20)
);

-- Check results written by the check station: one row per checked shipment, one per error.
create table t_weght_list_t (
  流水号 {AUTOID},
  发货单号 varchar(30),
  验货日期 varchar(10),
  判断结果 varchar(10),
  验货区间 varchar(50),
  实际重量 {FLOAT},
  理论重量 {FLOAT},
  低于应该重量最低值 {FLOAT},
  高于应该重量最高值 {FLOAT}
);
create index ix_weght_list_date on t_weght_list_t(验货日期);

create table t_weght_check_t (
  序号 {AUTOID},
  发货单号 varchar(30),
  产品编码 varchar(20),
  出错数量 integer,
  验货日期 varchar(10)
);

-- The combined query's condition rows (序号 keeps their order) and its copy of the field
-- dictionary rows of the queried table.
create table t_zhcx_t (
  序号 {AUTOID},
  关系 varchar(10),
  检索项目 varchar(50),
  检索项目1 varchar(50),
  条件 varchar(10),
  取值 varchar(100),
  lb varchar(10)
);

create table dict_szcx (
  jdywmc varchar(50),
  jdzwmc varchar(50),
  lb varchar(10)
);

-- Archives: the same columns in the same order, so that "insert into X_his select * from X"
-- copies whole rows; the numbers keep the values they had.
create table t_pd_packing_check_t_his (
  发货单号 varchar(30),
  产品编号 varchar(20),
  产品数量 integer,
  库位 varchar(16),
  合计重量 {FLOAT},
  箱子型号 varchar(16),
  单件重量 {FLOAT},
  订单号 varchar(30),
  箱号 varchar(30),
  整箱重量 {FLOAT},
  帐号 varchar(20),
  导入时间 varchar(10),
  特殊产品重量上限 varchar(30),
  特殊产品重量下限 varchar(30),
  标志 varchar(2),
  合格标志 varchar(2)
);

create table t_base_pd_t_his (
  产品编号 varchar(20),
  产品名称 varchar(80),
  条形码 varchar(50),
  属性 varchar(20)
);

create table t_box_fbzx_t_his (
  序号 integer,
  箱号 varchar(60),
  发货单号 varchar(30),
  产品编号 varchar(20),
  数量 integer,
  扫描人员 varchar(4),
  扫描时间 varchar(20)
);

create table t_boxsweep_t_his (
  序号 integer,
  周转箱箱号 varchar(60),
  标准箱箱号 varchar(60),
  扫描人员 varchar(4),
  扫描时间 varchar(10),
  标志 varchar(2)
);

-- Views the screens list.
create view t_view_tscpwc_t as
  select t_dict_tscpwc_t.特殊产品编号, t_base_pd_t.产品名称 as 特殊产品名称, t_dict_tscpwc_t.准许误差, t_dict_tscpwc_t.误差类型
  from t_dict_tscpwc_t left join t_base_pd_t on t_base_pd_t.产品编号 = t_dict_tscpwc_t.特殊产品编号;

create view t_view_tscp_t as
  select t_product_list_t.序号, t_product_list_t.产品编号 as 特殊产品编号, t_base_pd_t.产品名称 as 特殊产品名称,
         t_product_list_t.开始时间 as 起始时间, t_product_list_t.结束时间
  from t_product_list_t left join t_base_pd_t on t_base_pd_t.产品编号 = t_product_list_t.产品编号;

create view t_view_hmdtscp_t as
  select t_agein_list_product_t.序号, t_agein_list_product_t.帐号, t_agein_list_product_t.产品编号, t_base_pd_t.产品名称,
         t_agein_list_product_t.起始时间, t_agein_list_product_t.结束时间
  from t_agein_list_product_t left join t_base_pd_t on t_base_pd_t.产品编号 = t_agein_list_product_t.产品编号;

-- The returnable-box switch (the others of the line are with the system options).
insert into InforCode(Code, Name, Infor) values ('5004', '周转箱设置', '1');

-- Captions of the packaging lists; the key column of each is captioned with its own name, since
-- the screens find a grid row's key by it. lb 'n' marks the numbers.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscpwc_t', '特殊产品编号', '特殊产品编号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscpwc_t', '特殊产品名称', '特殊产品名称', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscpwc_t', '准许误差', '准许误差', '03', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscpwc_t', '误差类型', '误差类型', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '库位', '库位', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '摆货人编号', '摆货人编号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '摆货人姓名', '摆货人姓名', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '起始时间', '起始时间', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_agein_emp_t', '结束时间', '结束时间', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_standard_set_t', '空箱型号', '空箱型号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_standard_set_t', '重量', '重量', '02', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_standard_set_t', '整箱重量增加', '整箱重量增加', '03', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_black_list_product_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_black_list_product_t', '帐号', '帐号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_black_list_product_t', '起始时间', '起始时间', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_black_list_product_t', '结束时间', '结束时间', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscp_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscp_t', '特殊产品编号', '特殊产品编号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscp_t', '特殊产品名称', '特殊产品名称', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscp_t', '起始时间', '起始时间', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_tscp_t', '结束时间', '结束时间', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '帐号', '帐号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '产品编号', '产品编号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '产品名称', '产品名称', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '起始时间', '起始时间', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_view_hmdtscp_t', '结束时间', '结束时间', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxreturn_t', '周转箱编号', '周转箱编号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxreturn_t', '重量', '重量', '02', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '发货单号', '发货单号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '产品编号', '产品编号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '产品数量', '产品数量', '03', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '库位', '库位', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '合计重量', '合计重量', '05', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '箱子型号', '箱子型号', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '单件重量', '单件重量', '07', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '订单号', '订单号', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '箱号', '箱号', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '整箱重量', '整箱重量', '10', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '帐号', '帐号', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '导入时间', '导入时间', '12', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '特殊产品重量上限', '特殊产品重量上限', '13', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_pd_packing_check_t', '特殊产品重量下限', '特殊产品重量下限', '14', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_base_pd_t', '产品编号', '产品编号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_base_pd_t', '产品名称', '产品名称', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_base_pd_t', '条形码', '条形码', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_base_pd_t', '属性', '属性', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_jhry_chd_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_jhry_chd_t', '发货单号', '发货单号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_jhry_chd_t', '捡货人员', '捡货人员', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_hgyy_t', '编码', '编码', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_hgyy_t', '合格原因', '合格原因', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_bhgyy_t', '编码', '编码', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_bhgyy_t', '不合格原因', '不合格原因', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxsweep_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxsweep_t', '周转箱箱号', '周转箱箱号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxsweep_t', '标准箱箱号', '标准箱箱号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxsweep_t', '扫描人员', '扫描人员', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxsweep_t', '扫描时间', '扫描时间', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '箱号', '箱号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '产品编码', '产品编码', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '数量', '数量', '04', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '扫描人员', '扫描人员', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_boxcheck_t', '时间', '时间', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '流水号', '流水号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '发货单号', '发货单号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '验货日期', '验货日期', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '判断结果', '判断结果', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '验货区间', '验货区间', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '实际重量', '实际重量', '06', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '理论重量', '理论重量', '07', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '低于应该重量最低值', '低于应该重量最低值', '08', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_weght_list_t', '高于应该重量最高值', '高于应该重量最高值', '09', '√', '', '', 'n');
