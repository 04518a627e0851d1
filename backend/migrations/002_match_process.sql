-- The process id of each match's server, so that a backend started again
-- after a crash can tell a match whose server still runs (its result is
-- still to come) from one whose server is gone.
ALTER TABLE matches ADD COLUMN pid INTEGER NOT NULL DEFAULT 0;
