-- Stored tares: one row per vehicle plate (stored trimmed), the tare as typed and when it was
-- stored ("yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss").
create table dict_pz (
  编号 varchar(30) not null,
  皮重 varchar(30),
  记录时间 varchar(19)
);
create unique index ix_pz_plate on dict_pz(编号);
