// The else branch of a case holds one statement.
procedure P;
var x, y: Integer;
begin
  case x of
    1: y := 1;
  else y := 3; y := 4;
  end;
end;
// expect error: -1 7:15 Expected: 'end', but found 'y' instead.
