procedure P;
const clRed = 1;
begin
end;
// expect error: 3 2:6 'clRed' is a system constant, and cannot be used as an identifier.
// expect error: 0 2:6 Identifier redeclared: 'clRed'.
