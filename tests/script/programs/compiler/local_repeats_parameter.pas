procedure P(a: Integer);
var a: Integer;
begin end;
// expect error: 0 2:4 Identifier redeclared: 'a'.
