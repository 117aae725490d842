// The smallest procedure: no statements, no result.
procedure P; begin end;
// expect: (none)
