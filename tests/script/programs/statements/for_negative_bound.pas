// A bound may not start with a sign.
procedure P;
var i: Integer;
begin
  for i := -1 to 3 do i := i;
end;
// expect error: -1 5:11 Expected: identifier or number, but found '-' instead.
