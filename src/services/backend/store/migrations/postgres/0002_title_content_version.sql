-- A counter every change to the title content bumps, so a server can keep that content in
-- memory and still see a change made by another process.
CREATE TABLE title_content_version (
    id BIGINT PRIMARY KEY CHECK (id = 1),
    version BIGINT NOT NULL
);
INSERT INTO title_content_version (id, version) VALUES (1, 1);
CREATE FUNCTION bump_title_content_version() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE title_content_version SET version = version + 1;
    RETURN NULL;
END;
$$;
CREATE TRIGGER catalog_items_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON catalog_items
    FOR EACH STATEMENT EXECUTE FUNCTION bump_title_content_version();
CREATE TRIGGER store_items_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON store_items
    FOR EACH STATEMENT EXECUTE FUNCTION bump_title_content_version();
CREATE TRIGGER title_data_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON title_data
    FOR EACH STATEMENT EXECUTE FUNCTION bump_title_content_version();
