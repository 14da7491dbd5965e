-- A counter every change to the title content bumps, so a server can keep that content in
-- memory and still see a change made by another process.
CREATE TABLE title_content_version (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version INTEGER NOT NULL
);
INSERT INTO title_content_version (id, version) VALUES (1, 1);
CREATE TRIGGER catalog_items_insert AFTER INSERT ON catalog_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER catalog_items_update AFTER UPDATE ON catalog_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER catalog_items_delete AFTER DELETE ON catalog_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER store_items_insert AFTER INSERT ON store_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER store_items_update AFTER UPDATE ON store_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER store_items_delete AFTER DELETE ON store_items
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER title_data_insert AFTER INSERT ON title_data
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER title_data_update AFTER UPDATE ON title_data
BEGIN UPDATE title_content_version SET version = version + 1; END;
CREATE TRIGGER title_data_delete AFTER DELETE ON title_data
BEGIN UPDATE title_content_version SET version = version + 1; END;
