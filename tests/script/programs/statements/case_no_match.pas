function F: Integer;
var y: Integer;
begin
  y := 7;
  case y of
    1: y := 1;
  end;
  Result := y;
end;
// expect: 7
