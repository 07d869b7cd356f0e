#pragma once
// The waybill's commands in the main window.

namespace quillet {

class Tfm_Main;

// "填写快递单" (m_new_kdd) opens the waybill form, one at a time; "快递单管理" (mKDDSearch) its history.
void installWaybillCommands(Tfm_Main &main);

} // namespace quillet
