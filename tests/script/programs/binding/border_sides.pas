function Sides: Integer;
var
  B: TkwBorder;
begin
  B := TkwBorder.Create(nil);
  B.Left := True;
  B.Bottom := True;
  Result := 0;
  if B.Left and B.Bottom and not B.Top and not B.All and not B.None then Result := 1;
  // False for All or None leaves the sides as they are.
  B.All := False;
  B.None := False;
  if B.Left and B.Bottom and not B.Right then Result := Result + 2;
  B.All := True;
  if B.Top and B.Right and B.All and B.Visible then Result := Result + 4;
  B.None := True;
  if B.None and not B.Left and not B.Visible then Result := Result + 8;
  if B.Owner = nil then Result := Result + 16;
  B.Free;
end;
// expect: 31
