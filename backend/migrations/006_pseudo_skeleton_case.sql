-- Pseudo skeletons are now taken on the letters as typed before case
-- folding, so a capital I and a small l meet: the stored ones are emptied
-- and the service fills them in again when it starts.
UPDATE accounts SET pseudo_skeleton = '';
