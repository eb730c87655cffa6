-- Paid subscriptions live next to trials. For them started_on is the last payment and ends_on the next one.
ALTER TABLE trials ADD COLUMN kind TEXT NOT NULL DEFAULT 'trial';
