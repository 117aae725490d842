procedure Empty;
begin
end;
