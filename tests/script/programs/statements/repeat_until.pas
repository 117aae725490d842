function F: Integer;
var i: Integer;
begin
  i := 0;
  repeat
    i := i + 1;
  until i >= 10;
  Result := i;
end;
// expect: 10
