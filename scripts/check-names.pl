#!/usr/bin/perl
# Finds member-style names that break the house naming: an `m_` prefix or a trailing underscore
# (`m_Count`, `count_`). Comments, string and character literals are skipped; a finding is
# reported as file:line: name. Exits 1 when anything is found.
use strict;
use warnings;

my $found = 0;
for my $file (@ARGV) {
    open(my $fh, '<', $file) or next;
    local $/;
    my $text = <$fh>;
    close $fh;
    my $line = 1;
    # Walk the text token by token, so that comments and literals can be skipped.
    while ($text =~ m{\G(?:(//[^\n]*)|(/\*.*?\*/)|(R"(\w*)\(.*?\)\4")|("(?:\\.|[^"\\\n])*")|('(?:\\.|[^'\\\n])*')|(\n)|([A-Za-z_]\w*)|(.))}gsx) {
        if (defined $7) { $line++; next; }
        my $token = $8;
        for my $skipped ($1, $2, $3, $5, $6) {
            $line += ($skipped =~ tr/\n//) if defined $skipped;
        }
        next unless defined $token;
        if ($token =~ /^m_[A-Za-z0-9]/ || $token =~ /^[a-z][A-Za-z0-9]*_$/) {
            print STDERR "$file:$line: $token (members are plain lowerCamelCase)\n";
            $found = 1;
        }
    }
}
exit $found;
