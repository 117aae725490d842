// "not not x" is x, not "not x".
function F: Boolean;
begin
  Result := not not True;
end;
// expect: True
