-- The station's indicators: the detailed port setup offers their numbers (YBH) for scale 1 and
-- scale 2 ([SysPort] gybbh1, gybbh2 of ConfigFile.ini) by name (YBMC), with the port each is
-- usually wired to (COMM). A station keeps its own rows: the upgrade adds the table with these
-- rows once and never adds them again.
create table JL_YBXX (
  YBH varchar(20) not null primary key,
  YBMC varchar(100),
  COMM varchar(50)
);
insert into JL_YBXX(YBH, YBMC, COMM) values ('01', '1号秤仪表', 'COM1');
insert into JL_YBXX(YBH, YBMC, COMM) values ('02', '2号秤仪表', 'COM2');
