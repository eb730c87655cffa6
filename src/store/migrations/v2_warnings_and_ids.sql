-- The last warning handed to the system, and the end date it was for. Without it, a moved date could pass in silence.
ALTER TABLE trials ADD COLUMN warned_for TEXT;
ALTER TABLE trials ADD COLUMN warned_at TEXT;
-- Only when a snooze isn't until the usual time of day.
ALTER TABLE trials ADD COLUMN snoozed_time TEXT;

-- Ids are never used twice, so an old notification or a running scan can't reach a newer row.
CREATE TABLE last_ids (kind TEXT PRIMARY KEY, id INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO last_ids SELECT 'trial', coalesce(max(id), 0) FROM trials;
INSERT INTO last_ids SELECT 'source', coalesce(max(id), 0) FROM sources;
CREATE TRIGGER trial_ids AFTER INSERT ON trials BEGIN
  UPDATE last_ids SET id = max(id, NEW.id) WHERE kind = 'trial';
END;
CREATE TRIGGER source_ids AFTER INSERT ON sources BEGIN
  UPDATE last_ids SET id = max(id, NEW.id) WHERE kind = 'source';
END;
