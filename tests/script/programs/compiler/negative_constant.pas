function F: Integer;
const
  x = -5;
  y = 'abc';
begin
  Result := x;
end;
// expect: -5
