function F: Integer;
begin
  Result := (1 + 2));
end;
// expect error: -1 3:19 Expected: , , '*', '-', '+', '=', ';', '<', '>', '/', '<=', '>=', '<>', 'and', 'div', 'end', 'is', 'mod', 'not', 'or' or 'xor', but found ')' instead.
