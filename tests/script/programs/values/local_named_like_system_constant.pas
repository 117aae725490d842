// A declaration may not take the name of a system constant.
procedure P;
var Null: Integer;
begin
end;
// expect error: 3 3:4 'Null' is a system constant, and cannot be used as an identifier.
// expect error: 0 3:4 Identifier redeclared: 'Null'.
