// The USB identity of tty nodes, read from folders shaped like /sys: a USB serial adapter, a
// four-port adapter's second port, an ACM device, and nodes that are no USB device.
#include "platform/comm.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using zendrik::comm::UsbDetails;

// Builds a temporary directory tree shaped like sysfs and checks what usbDetails reads from it and
// how usbHardwareId spells the result. usbDevice writes a device's id files and returns its path;
// the tests extend that path for attribute and tty, then pass root() with a node name to
// usbDetails. Each test has its own SysfsFolder, so trees do not mix.
class SysfsFolder {
public:
    SysfsFolder()
    {
        // tty() links to these folders by name, so a bus passed there has to be in this list or
        // its subsystem link dangles.
        for (const char* bus : { "usb-serial", "usb", "platform" })
            m_dir.mkdir(std::string("bus/") + bus);
    }

    std::string root() const { return m_dir.path(); }

    // The returned path is relative to root(), ready to be extended with attribute files or
    // interface folders.
    std::string usbDevice(const std::string& location, const char* vid, const char* pid, int interfaces)
    {
        const std::string device = "devices/pci0000:00/usb1/" + location;
        m_dir.write(device + "/idVendor", std::string(vid) + "\n");
        m_dir.write(device + "/idProduct", std::string(pid) + "\n");
        // The kernel pads this count to two characters, hence the leading space that the reader
        // has to skip.
        m_dir.write(device + "/bNumInterfaces", " " + std::to_string(interfaces) + "\n");
        return device;
    }

    void attribute(const std::string& relative, const std::string& text) { m_dir.write(relative, text + "\n"); }

    // The device folder and the node folder are made before their links, because
    // create_directory_symlink creates no parents. It also throws if the link exists, so each node
    // and device path works once per object.
    void tty(const std::string& node, const std::string& device, const std::string& bus)
    {
        m_dir.mkdir(device);
        fs::create_directory_symlink(fs::path(m_dir.file("bus/" + bus)), m_dir.file(device + "/subsystem"));
        m_dir.mkdir("class/tty/" + node);
        fs::create_directory_symlink(fs::path(m_dir.file(device)), m_dir.file("class/tty/" + node + "/device"));
    }

private:
    testsupport::TempDir m_dir;
};

TEST(UsbDetails, EachKindOfNode)
{
    SysfsFolder sys;
    const std::string adapter = sys.usbDevice("1-1", "0403", "6001", 1);
    sys.attribute(adapter + "/serial", "A50285BI");
    sys.attribute(adapter + "/manufacturer", "FTDI");
    sys.attribute(adapter + "/product", "FT232R USB UART");
    sys.tty("ttyUSB0", adapter + "/1-1:1.0/ttyUSB0", "usb-serial");
    const std::string quad = sys.usbDevice("1-2", "0403", "6011", 4);
    sys.attribute(quad + "/product", "Quad RS232-HS");
    sys.attribute(quad + "/1-2:1.1/interface", "Quad RS232-HS B");
    sys.tty("ttyUSB1", quad + "/1-2:1.1/ttyUSB1", "usb-serial");
    const std::string acm = sys.usbDevice("1-3", "2341", "0043", 2);
    // An ACM node's device link ends at the interface folder itself, while the usb-serial nodes
    // above have one more folder below it.
    sys.tty("ttyACM0", acm + "/1-3:1.0", "usb");
    sys.tty("ttyS10", "devices/platform/serial8250", "platform");

    // The location names the interface only when the device has several: 1-1 with one interface
    // stays as it is, while port two of the four-port adapter gives 1-2:1.1. An empty serial
    // number leaves SER out of the hardware id.
    const struct {
        const char* node;
        int vid, pid;
        const char *serial, *location, *manufacturer, *product, *interface, *hardwareId;
    } rows[] = {
        { "ttyUSB0", 0x0403, 0x6001, "A50285BI", "1-1", "FTDI", "FT232R USB UART", "",
          "USB VID:PID=0403:6001 SER=A50285BI LOCATION=1-1" },
        { "ttyUSB1", 0x0403, 0x6011, "", "1-2:1.1", "", "Quad RS232-HS", "Quad RS232-HS B",
          "USB VID:PID=0403:6011 LOCATION=1-2:1.1" },
        { "ttyACM0", 0x2341, 0x0043, "", "1-3:1.0", "", "", "", "USB VID:PID=2341:0043 LOCATION=1-3:1.0" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.node);
        const auto usb = zendrik::comm::usbDetails(sys.root(), row.node);
        // Stops the test here, since the lines below dereference the optional.
        ASSERT_TRUE(usb.has_value());
        EXPECT_EQ(usb->vid, row.vid);
        EXPECT_EQ(usb->pid, row.pid);
        EXPECT_EQ(usb->serialNumber, row.serial);
        EXPECT_EQ(usb->location, row.location);
        EXPECT_EQ(usb->manufacturer, row.manufacturer);
        EXPECT_EQ(usb->product, row.product);
        EXPECT_EQ(usb->interface, row.interface);
        EXPECT_EQ(zendrik::comm::usbHardwareId(*usb), row.hardwareId);
    }
    EXPECT_FALSE(zendrik::comm::usbDetails(sys.root(), "ttyS10"));   // a platform port
    EXPECT_FALSE(zendrik::comm::usbDetails(sys.root(), "ttyUSB9"));  // unknown to sysfs
}

TEST(UsbDetails, UnreadableIdsStayUnknown)
{
    SysfsFolder sys;
    // Both id files exist, but one holds no hex digits and the other only a newline.
    const std::string device = sys.usbDevice("2-1", "zz", "", 1);
    sys.tty("ttyUSB0", device + "/2-1:1.0/ttyUSB0", "usb-serial");
    const auto usb = zendrik::comm::usbDetails(sys.root(), "ttyUSB0");
    ASSERT_TRUE(usb.has_value());
    EXPECT_EQ(usb->vid, -1);
    EXPECT_EQ(usb->pid, -1);
    // An unknown id of -1 is printed as 0000.
    EXPECT_EQ(zendrik::comm::usbHardwareId(*usb), "USB VID:PID=0000:0000 LOCATION=2-1");
}

}  // namespace
