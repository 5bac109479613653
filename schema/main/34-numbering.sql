-- Numbering a first weighing by the date rule on a server, called by the ticket's own statement.
-- The sequence row '1' is advanced in a statement of its own, so that a station that waited for
-- the row (another station was saving) goes on from the row as that station committed it,
-- without re-checking the whole ticket statement; row '2' and the ticket cycle '5' then follow in
-- one update. Rows are locked in the order '1', then '2' and '5'. `today` is "yyyyMMdd".
-- Declines (changes nothing, returns null) unless the station numbers by the date rule (option
-- 0415 holds no "2"), row '1' holds nothing but digits and the cycle row, where there is one,
-- holds a plain number: the program then numbers by its own statements. The number returned is
-- the one before the sequence's new value (after 999999 the sequence wraps to 000000).
{POSTGRES} create function weylan_date_ticket_number(today text) returns text language plpgsql volatile as $$
declare
  stored text;
begin
  update ZY_SYSINFO set KEYVALUES = CASE WHEN length(KEYVALUES) = 14 AND substr(KEYVALUES, 1, 8) = today
      THEN substr(KEYVALUES, 1, 8) || lpad(cast((cast(substr(KEYVALUES, 9, 6) AS integer) + 1) % 1000000 AS text), 6, '0')
      ELSE today || '000002' END
    where VIEWKEY = '1' and KEYVALUES ~ '^[0-9]*$'
      and not exists (select 1 from InforCode where Code = '0415' and Infor like '%2%')
      and not exists (select 1 from ZY_SYSINFO c where c.VIEWKEY = '5' and c.KEYVALUES !~ '^[0-9]{1,9}$')
    returning KEYVALUES into stored;
  if stored is null then
    return null;
  end if;
  update ZY_SYSINFO set KEYVALUES = CASE WHEN VIEWKEY = '2' THEN stored
      WHEN KEYVALUES ~ '^[0-9]{1,9}$' THEN CASE WHEN cast(KEYVALUES AS integer) >= 1000 THEN '1'
        ELSE cast(cast(KEYVALUES AS integer) + 1 AS text) END
      ELSE '2' END
    where VIEWKEY = '2' or VIEWKEY = '5';
  return substr(stored, 1, 8) || lpad(cast((cast(substr(stored, 9, 6) AS integer) + 999999) % 1000000 AS text), 6, '0');
end
$$;
