-- Filing a record under a category looks its name up among those in use, which without an index reads every record.
CREATE INDEX trials_category ON trials(category) WHERE category IS NOT NULL;
