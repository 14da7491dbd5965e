-- One row that /healthz writes and commits: a database that cannot be written is unhealthy.
CREATE TABLE health_check (
    id INTEGER PRIMARY KEY,
    checked_at BIGINT NOT NULL
);
