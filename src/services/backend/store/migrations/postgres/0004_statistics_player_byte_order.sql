-- Ties on a leaderboard are broken by player id in byte order whatever the cluster's locale, so
-- the standings a server keeps in memory and the database's own ordering always agree.
ALTER TABLE statistics ALTER COLUMN player_id TYPE TEXT COLLATE "C";
