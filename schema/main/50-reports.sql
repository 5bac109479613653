-- Statistics reports: the report types and the report definitions. A definition's statement
-- reads the finished tickets (dict_czjl); its template is Report/<bbmc>.rls beside the program.
-- The period reports' scratch table dict_czjl_cx is a temporary table of each connection,
-- made when a report runs, so stations never see each other's rows.

-- 报表类型: the type number decides how a report runs (1 day, 2 month, 3 quarter, 4 year,
-- 5 to 7 the condition dialog).
create table JL_BBLX (
  id integer primary key,
  bblxmc varchar(50)
);

-- 报表定义
create table JL_BBGL (
  bbbh {AUTOID},
  bblxbh varchar(10),
  bbmc varchar(100),
  bbms varchar(255),
  bbsql text,
  bblj varchar(255),
  bbdx varchar(50),
  jdm text
);

insert into JL_BBLX(id, bblxmc) values (1, '日报表');
insert into JL_BBLX(id, bblxmc) values (2, '月报表');
insert into JL_BBLX(id, bblxmc) values (3, '季报表');
insert into JL_BBLX(id, bblxmc) values (4, '年报表');
insert into JL_BBLX(id, bblxmc) values (5, '明细查询报表');
insert into JL_BBLX(id, bblxmc) values (6, '汇总查询报表');
insert into JL_BBLX(id, bblxmc) values (7, '分类统计报表');

-- The default definitions, one of each type, with their templates in station/Report/
-- (written by tools/reportgen).
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('1', '称重日报表', '当日每张完成磅单的明细', 'select 车号,毛重,皮重,净重,品名,称重时间1,磅单号,供货单位 from dict_czjl', 'Report/称重日报表.rls', '车号,毛重,皮重,净重,品名,称重时间1,磅单号,供货单位');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('2', '称重月报表', '按货物汇总当月的车数与重量', 'select count(车号) as 车数,sum(毛重) as 毛重,sum(皮重) as 皮重,sum(净重) as 净重,品名 from dict_czjl group by 品名', 'Report/称重月报表.rls', '车数,毛重,皮重,净重,品名');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('3', '称重季报表', '按供货单位与货物汇总当季的车数、净重与金额', 'select count(车号) as 车数,sum(净重) as 净重,sum(金额) as 金额,品名,供货单位 from dict_czjl group by 品名,供货单位', 'Report/称重季报表.rls', '车数,净重,金额,品名,供货单位');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('4', '称重年报表', '按货物汇总全年的车数、净重与金额', 'select count(车号) as 车数,sum(净重) as 净重,sum(金额) as 金额,品名 from dict_czjl group by 品名', 'Report/称重年报表.rls', '车数,净重,金额,品名');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('5', '磅单明细查询', '按条件列出磅单明细', 'select 车号,毛重,皮重,净重,品名,称重时间2,磅单号,供货单位 from dict_czjl', 'Report/磅单明细查询.rls', '车号,毛重,皮重,净重,品名,称重时间2,磅单号,供货单位');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('6', '车辆汇总查询', '按条件汇总每辆车的车数与净重', 'select 车号,count(车号) as 车数,sum(净重) as 净重 from dict_czjl group by 车号', 'Report/车辆汇总查询.rls', '车号,车数,净重');
insert into JL_BBGL(bblxbh, bbmc, bbms, bbsql, bblj, jdm) values ('7', '业务分类统计', '按条件分业务类别与货物统计', 'select count(车号) as 车数,sum(净重) as 净重,sum(结算重量) as 结算重量,品名,业务类别 from dict_czjl group by 品名,业务类别', 'Report/业务分类统计.rls', '车数,净重,结算重量,品名,业务类别');
