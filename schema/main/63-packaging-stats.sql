-- Packaging-line statistics: the picker-per-check-day view the workload and error-rate screens
-- list their pickers from, and the captions of their result lists.
--
-- The result tables t_lhrybb_t, t_lhccbb_t, t_lhcc_zxd_t and t_lhcpccl_t are temporary tables of
-- each connection, made when a statistics screen opens (see weylan/packaging/stats): two stations
-- computing at the same time never see or overwrite each other's rows.

-- One row per picker and check day: a picker counts on every day the line checked shipments
-- (t_weght_list_t.验货日期) that lies inside one of his location assignments
-- (t_agein_emp_t.起始时间 to 结束时间, both days included).
create view t_view_bhry_t as
  select distinct t_agein_emp_t.摆货人编号, t_agein_emp_t.摆货人姓名, d.验货日期
  from t_agein_emp_t, (select distinct 验货日期 from t_weght_list_t) d
  where d.验货日期 >= t_agein_emp_t.起始时间 and d.验货日期 <= t_agein_emp_t.结束时间;

-- The statistics join the checks to the delivery-note lines by delivery-note and box numbers and
-- select them by day.
create index ix_weght_list_note on t_weght_list_t(发货单号);
create index ix_weght_check_note on t_weght_check_t(发货单号);
create index ix_weght_check_date on t_weght_check_t(验货日期);
create index ix_boxsweep_returnable on t_boxsweep_t(周转箱箱号);
create index ix_pd_packing_check_import on t_pd_packing_check_t(导入时间);

-- Captions of the result lists (the hidden last columns are the ones the screens hide).
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '验货日期', '验货日期', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '拣货员工工号', '拣货员工工号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '姓名', '姓名', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '负责库位数量', '负责库位数量', '05', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '实出货库位数量', '实出货库位数量', '06', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '应拣货物数量', '应拣货物数量', '07', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhrybb_t', '实际拣货数量', '实际拣货数量', '08', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '验货日期', '验货日期', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '拣货员工工号', '拣货员工工号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '姓名', '姓名', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '数量出错率', '数量出错率', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '出错货物数量', '出错货物数量', '06', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhccbb_t', '实际拣货数量', '实际拣货数量', '07', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '验货日期', '验货日期', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '总出货单数', '总出货单数', '03', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '总出货箱数', '总出货箱数', '04', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '实际验货箱数', '实际验货箱数', '05', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '出错箱数', '出错箱数', '06', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcc_zxd_t', '出错率', '出错率', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '序号', '序号', '01', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '产品编码', '产品编码', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '产品名称', '产品名称', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '所在库位', '所在库位', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '负责人姓名', '负责人姓名', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '总出货数量', '总出货数量', '06', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '出错数量', '出错数量', '07', '√', '', '', 'n');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('t_lhcpccl_t', '出错率', '出错率', '08', '√', '', '', '');
