// The flag keeps its value between rounds.
function F: Integer;
var Flag: Boolean;
    x: Integer;
begin
  Flag := True;
  x := 0;
  while Flag do
  begin
    x := x + 1;
    if x >= 3 then Flag := False;
  end;
  Result := x;
end;
// expect: 3
