// A loop variable of another type the compiler admits takes each count by conversion.
function F: Int64;
var i: Int64;
    d: Double;
    y: Integer;
begin
  y := 0;
  for i := 1 to 3 do y := y + 1;
  for d := 2 downto 1 do y := y + 10;
  Result := i * 1000 + d * 100 + y;
end;
// expect: 4023
