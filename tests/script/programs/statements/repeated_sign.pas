// A sign after another sign nests in it: (-(-3)) * 2.
function F: Integer;
begin
  Result := - -3 * 2;
end;
// expect: 6
