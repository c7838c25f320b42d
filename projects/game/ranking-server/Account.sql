-- The account the game connects with. Every copy of the game carries its password, so it may do
-- no more than the game does: read the table, add rows, and change a row's difficulty and score;
-- no DELETE, no change of a name or number, nothing on any other table.
-- Replace {database}, {user} and {password} before running this as an administrator; {host} is
-- where players connect from ('%' for anywhere).
CREATE USER IF NOT EXISTS '{user}'@'{host}' IDENTIFIED BY '{password}';
GRANT SELECT, INSERT ON `{database}`.Profiles TO '{user}'@'{host}';
GRANT UPDATE (Diff, Score) ON `{database}`.Profiles TO '{user}'@'{host}';
