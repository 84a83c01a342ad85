{
  global:
    CreateManufacturerInterface;
    CreateManufacturerInterfaceExt;
    DeleteManufacturerInterface;
    DeleteManufacturerInterfaceExt;
    SetConnectionAlertInterface;
    SetReportServerAccessInterface;
  local: *;
};
