-- Main database of a weighing station: tables and seed rows.
-- Markers: {AUTOID} auto-numbered key, {BLOB} picture bytes, {FLOAT} double precision number.
-- Names are unquoted so that both databases find them without regard to case.
-- A release adds tables, indexes and seed rows here; `weylan-dbinit upgrade` brings them to an
-- existing database: every missing table with its indexes and seed rows, every missing index,
-- and the seed rows whose key is missing in the tables marked "-- upgrade key: table(columns)";
-- in the columns marked "-- upgrade fills: table(columns)" a row that is there and has no value
-- takes the seed row's. It never drops anything or changes a value a station has.

-- Audit of operator actions. Remark takes the longest remark written (station rights with a
-- rights text of 255 characters: under 300).
create table OperateLog (
  id {AUTOID},
  OpNo varchar(20),
  TypeNo varchar(4),
  DealTime varchar(20),
  Remark varchar(500),
  SoftNo integer,
  AccountNo varchar(50)
);

-- System options, read one by one by code. An upgrade adds the options a release brings.
-- upgrade key: InforCode(Code)
create table InforCode (
  Code varchar(4) not null primary key,
  Name varchar(100),
  Infor varchar(255)
);

-- Field dictionary: shown columns and captions of every list. An upgrade adds the columns a
-- release brings (captions a station changed stay as they are).
-- upgrade key: dict_sz(bm, jdywmc)
-- A table's display name (zwm, on its first column's row) lets the caption screen offer it; tzm
-- is the column whose field Enter moves to. An upgrade gives both to a station's row that has none.
-- upgrade fills: dict_sz(zwm, tzm)
create table dict_sz (
  id {AUTOID},
  bm varchar(50) not null,
  jdywmc varchar(50),
  jdzwmc varchar(50),
  xh varchar(10),
  bz varchar(2),
  tzm varchar(50),
  zwm varchar(50),
  lb varchar(10)
);
create index ix_dict_sz_bm on dict_sz(bm);

-- Operators and their rights.
create table Operator (
  OpNo varchar(4) not null primary key,
  OpName varchar(50),
  OpPwd varchar(100),
  CreateTime varchar(20)
);

create table t_meun_t (
  id {AUTOID},
  序号 integer,
  允许 varchar(2),
  菜单名称 varchar(50),
  代码 varchar(10),
  操作员代码 varchar(4),
  现用名称 varchar(50)
);
create index ix_t_meun_t_op on t_meun_t(操作员代码);

create table t_meun_gn_t (
  id {AUTOID},
  序号 integer,
  允许 varchar(2),
  功能名称 varchar(50),
  代码 varchar(10),
  操作员代码 varchar(4),
  现用名称 varchar(50)
);
create index ix_t_meun_gn_t_op on t_meun_gn_t(操作员代码);

-- Per-station rights (kept by the operator window's hidden page).
create table Role (
  RoleNo varchar(10) not null primary key,
  RoleName varchar(50),
  DefPopedom varchar(255)
);

create table Act (
  id {AUTOID},
  OpNo varchar(4),
  SoftNo integer,
  RoleNo varchar(10),
  Popedom varchar(255)
);

-- Registered stations, organisation units and type names.
create table SoftSystem (
  SoftNo integer not null primary key,
  SoftName varchar(50),
  UnitNo integer,
  TypeNo varchar(10),
  IsUsing integer default 0,
  IPAddress varchar(50)
);

create table Units (
  UnitNo integer not null primary key,
  UnitName varchar(100)
);

create table Dictionary (
  TypeNo varchar(10) not null primary key,
  TypeName varchar(50)
);

-- Number sequences: 1 and 2 ticket numbers, 3 plan numbers, 5 the ticket cycle.
create table ZY_SYSINFO (
  VIEWKEY varchar(10) not null primary key,
  KEYVALUES varchar(50),
  beg varchar(50),
  en varchar(50),
  Remark varchar(100)
);

-- ---------------------------------------------------------------- seed rows

insert into Units(UnitNo, UnitName) values (1, '本单位');
insert into Dictionary(TypeNo, TypeName) values ('0003', '称重系统');
insert into SoftSystem(SoftNo, SoftName, UnitNo, TypeNo, IsUsing, IPAddress) values (1, '1号磅房', 1, '0003', 0, '');

insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values ('1', '0', '', '', '磅单号');
insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values ('2', '1001', '', '', '基号');
insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values ('3', '0', '', '', '计划号');
insert into ZY_SYSINFO(VIEWKEY, KEYVALUES, beg, en, Remark) values ('5', '502', '1', '1000', '磅单单号循环');
