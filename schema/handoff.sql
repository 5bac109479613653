-- Hand-off database between the weighing program and the video companion.
-- The weighing program appends one row per weighing (SN = ticket number + weighing number);
-- the companion photographs and deletes the second row, so the first row always stays: the
-- sentinel below keeps every real weighing in second place or later.
create table tab_curbangdan (
  id {AUTOID},
  SN varchar(50)
);
insert into tab_curbangdan(SN) values ('0');
