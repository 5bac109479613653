-- Weighings to announce to the video companion. The ticket save records the weighing here in
-- its own transaction; the row is removed once its hand-off row (tab_curbangdan of the hand-off
-- database) is written, right after the save, at start-up or by the weighing screen's timer.
-- Station names the station whose companion takes the pictures (host and station folder), so
-- stations sharing one server each announce their own weighings.
create table announce_outbox (
  id {AUTOID},
  SN varchar(50) not null,
  Station varchar(500) not null,
  CreateTime varchar(20)
);
create index ix_announce_outbox_station on announce_outbox(Station);
