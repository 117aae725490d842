// In a function, Result is the result even beside a parameter of that name.
function F(Result: Integer): Integer;
begin
  Result := 7;
end;
// expect: 7
