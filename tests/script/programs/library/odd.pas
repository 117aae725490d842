function F: Boolean;
begin
  Result := Odd(3) and Odd(-3) and not Odd(0);
end;
// expect: True
