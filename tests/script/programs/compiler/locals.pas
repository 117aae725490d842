function F: Integer;
var
  a, b: Integer;
begin
  a := 2;
  b := a * 3;
  Result := b + a;
end;
// expect: 8
