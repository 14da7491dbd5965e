-- Accounts, sessions and everything a player owns.
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    device_id TEXT NOT NULL UNIQUE,
    display_name TEXT,
    name_key TEXT UNIQUE,
    banned BIGINT NOT NULL DEFAULT 0,
    language TEXT NOT NULL DEFAULT '',
    profile_version BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    lock_seq BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
    ticket_hash TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_player ON sessions (player_id);
CREATE INDEX sessions_expiry ON sessions (expires_at);
CREATE TABLE statistics (
    player_id TEXT NOT NULL REFERENCES players (id),
    name TEXT NOT NULL,
    version BIGINT NOT NULL,
    value BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (player_id, name, version)
);
CREATE INDEX statistics_rank ON statistics (name, version, value DESC, player_id);
CREATE TABLE inventory (
    instance_id TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    item_id TEXT NOT NULL,
    item_class TEXT NOT NULL,
    display_name TEXT NOT NULL,
    remaining_uses BIGINT,
    purchase_date BIGINT NOT NULL,
    unit_currency TEXT,
    unit_price BIGINT
);
CREATE INDEX inventory_player ON inventory (player_id, item_id);
CREATE TABLE read_only_data (
    player_id TEXT NOT NULL REFERENCES players (id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    last_updated BIGINT NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE player_counters (
    player_id TEXT NOT NULL REFERENCES players (id),
    name TEXT NOT NULL,
    value BIGINT NOT NULL,
    PRIMARY KEY (player_id, name)
);
CREATE TABLE balances (
    player_id TEXT NOT NULL REFERENCES players (id),
    code TEXT NOT NULL,
    amount BIGINT NOT NULL CHECK (amount >= 0),
    PRIMARY KEY (player_id, code)
);
CREATE TABLE ledger (
    id BIGSERIAL PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    code TEXT NOT NULL,
    delta BIGINT NOT NULL,
    reason TEXT NOT NULL,
    before_amount BIGINT NOT NULL,
    after_amount BIGINT NOT NULL,
    at BIGINT NOT NULL
);
CREATE INDEX ledger_player ON ledger (player_id, code);
CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE catalog_items (item_id TEXT PRIMARY KEY, position BIGINT NOT NULL, body TEXT NOT NULL);
CREATE TABLE store_items (
    store_id TEXT NOT NULL,
    item_id TEXT NOT NULL,
    position BIGINT NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (store_id, item_id)
);
CREATE TABLE news (
    news_id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    timestamp BIGINT NOT NULL
);
CREATE TABLE player_events (
    id BIGSERIAL PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players (id),
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    at BIGINT NOT NULL
);
CREATE TABLE push_tokens (
    player_id TEXT NOT NULL REFERENCES players (id),
    platform TEXT NOT NULL,
    token TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (player_id, platform)
);
CREATE TABLE receipts (
    store TEXT NOT NULL,
    token TEXT NOT NULL,
    player_id TEXT NOT NULL REFERENCES players (id),
    product_id TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (store, token)
);
CREATE TABLE signed_values (
    player_id TEXT NOT NULL REFERENCES players (id),
    value TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (player_id, value)
);
CREATE INDEX signed_values_at ON signed_values (at);
