-- Plans: what a vehicle is to carry; the ticket save adds each finished ticket's net weight to
-- 完成数量 of the plan with the ticket's 任务号.
create table dict_jhgl (
  流水号 {AUTOID},
  卡号 varchar(50),
  车号 varchar(30),
  驾驶员 varchar(50),
  计划单号 varchar(50),
  任务号 varchar(50),
  是否完成 varchar(2),
  业务类别 varchar(100),
  计划数量 {FLOAT},
  完成数量 {FLOAT},
  货物名称 varchar(100),
  货主名称 varchar(100),
  规格 varchar(100),
  计划价格 {MONEY},
  供货单位 varchar(100),
  收货单位 varchar(100),
  备注 varchar(255)
);
create index ix_jhgl_task on dict_jhgl(任务号);
create index ix_jhgl_card on dict_jhgl(卡号);

-- Captions of the plan list.
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '流水号', '流水号', '01', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '卡号', '卡号', '02', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '车号', '车号', '03', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '驾驶员', '车主名称', '04', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '计划单号', '计划单号', '05', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '任务号', '任务号', '06', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '是否完成', '是否完成', '07', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '业务类别', '业务类别', '08', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '计划数量', '计划数量', '09', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '完成数量', '完成数量', '10', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '货物名称', '货物名称', '11', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '货主名称', '货主名称', '12', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '规格', '规格', '13', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '计划价格', '计划价格', '14', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '供货单位', '供货单位', '15', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '收货单位', '收货单位', '16', '√', '', '', '');
insert into dict_sz(bm, jdywmc, jdzwmc, xh, bz, tzm, zwm, lb) values ('dict_jhgl', '备注', '备注', '17', '√', '', '', '');
