-- Counts the writes of each statistic row, so a server keeping the standings in memory can tell
-- which of two copies of a row is the newer.
ALTER TABLE statistics ADD COLUMN write_seq BIGINT NOT NULL DEFAULT 0;
