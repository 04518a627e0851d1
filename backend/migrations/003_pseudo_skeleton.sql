-- The confusable skeleton of each pseudo (its NFKC, case-folded form reduced
-- to look-alike classes): a new pseudo whose skeleton another account
-- already has is refused. Rows written before this column are filled in by
-- the service when it starts.
ALTER TABLE accounts ADD COLUMN pseudo_skeleton TEXT NOT NULL DEFAULT '';
CREATE INDEX accounts_pseudo_skeleton ON accounts (pseudo_skeleton);
