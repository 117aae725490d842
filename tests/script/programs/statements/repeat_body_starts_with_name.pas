// The body of a repeat loop starts with a name.
procedure P;
var i: Integer;
begin
  repeat if i > 0 then i := 1; until i > 0;
end;
// expect error: -1 5:9 Expected: identifier, but found 'if' instead.
