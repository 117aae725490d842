// (1 = 1) + 1 is a Boolean plus a number.
function F: Boolean;
begin
  Result := 1 = 1 + 1;
end;
// expect error: 1 4:2 Incompatible types.
