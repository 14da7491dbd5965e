-- Ledger ids without AUTOINCREMENT: rows are never deleted, so the next rowid is already always
-- the highest so far, and a purchase no longer rewrites sqlite_sequence (one page fewer in
-- every commit that moves a balance).
CREATE TABLE ledger_rows (
    id INTEGER PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    code TEXT NOT NULL,
    delta INTEGER NOT NULL,
    reason TEXT NOT NULL,
    before_amount INTEGER NOT NULL,
    after_amount INTEGER NOT NULL,
    at INTEGER NOT NULL
);
INSERT INTO ledger_rows (id, player_id, code, delta, reason, before_amount, after_amount, at)
    SELECT id, player_id, code, delta, reason, before_amount, after_amount, at FROM ledger;
DROP TABLE ledger;
ALTER TABLE ledger_rows RENAME TO ledger;
CREATE INDEX ledger_player ON ledger (player_id, code);
