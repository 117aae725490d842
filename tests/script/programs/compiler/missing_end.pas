// The statement reader meets the end of the text right after the literal. The two unary
// operator kinds have no text of their own: they list as empty entries.
procedure P;
var x: Integer;
begin x := 1
// expect error: -1 5:11 Expected: , , '*', '-', '+', '=', ';', '<', '>', '/', '<=', '>=', '<>', 'and', 'div', 'end', 'is', 'mod', 'not', 'or' or 'xor', but found '1' instead.
// expect error: 12 5:11 Unexpected end of source.
