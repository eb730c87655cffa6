-- A word of the user's own, such as "Business". A category exists as long as something is in it.
ALTER TABLE trials ADD COLUMN category TEXT;
