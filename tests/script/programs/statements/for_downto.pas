function F: Integer;
var i, y: Integer;
begin
  y := 0;
  for i := 3 downto 1 do y := y * 10 + i;
  Result := i * 1000 + y;
end;
// expect: 321
